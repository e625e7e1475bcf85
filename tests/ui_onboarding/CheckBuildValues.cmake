cmake_minimum_required(VERSION 3.25)
# Runs the build-value checks on the -D values given to `cmake -P`; exits non-zero on a bad one.
include(${TOVRA_SOURCE_DIR}/cmake/TovraBuildValueChecks.cmake)
tovra_check_build_values()
