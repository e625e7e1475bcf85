# The maker's web site, the feedback service and the support address are fixed at build time.
# Empty values hide the links and the feedback sheet. The values are checked here and written
# into a generated header that the interface target `tovra_build_values` provides.
include(TovraBuildValueChecks)

set(TOVRA_MAKER_SITE "" CACHE STRING "https origin of the maker's web site (empty: links hidden)")
set(TOVRA_FEEDBACK_BASE "" CACHE STRING "https origin of the feedback service (empty: feedback hidden)")
set(TOVRA_FEEDBACK_PROJECT_KEY "" CACHE STRING "project key of the feedback service")
set(TOVRA_SUPPORT_EMAIL "" CACHE STRING "support e-mail address named by the feedback sheet")
# The surface demo mode opens when neither "--library" nor "--onboarding" is given: "library"
# opens the library; any other value is ignored (the launcher opens).
set(TOVRA_PREVIEW_SURFACE "" CACHE STRING "surface the demo mode opens (\"library\" or empty)")

tovra_check_build_values()

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildValues.h.in
               ${PROJECT_BINARY_DIR}/generated/buildvalues/BuildValues.h @ONLY)
add_library(tovra_build_values INTERFACE)
target_include_directories(tovra_build_values INTERFACE ${PROJECT_BINARY_DIR}/generated)
