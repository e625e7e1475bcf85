# Checks for the build-time web values. Each check fails the configure step with a clear
# message; an empty value is always accepted (the feature it serves is then hidden).
# Kept apart from TovraBuildValues.cmake so a script (`cmake -P`) can run the checks alone.

# An https origin: lower-case scheme "https", a host, an optional port, and nothing else
# (no user info, path, trailing slash, query or fragment).
function(tovra_check_https_origin name value)
  if("${value}" STREQUAL "")
    return()
  endif()
  if(NOT "${value}" MATCHES "^https://([A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?)(:([0-9]+))?$")
    message(FATAL_ERROR "${name} must be an https origin such as https://example.org "
                        "(no user info, path, query or fragment), not \"${value}\"")
  endif()
  if(NOT "${CMAKE_MATCH_4}" STREQUAL "" AND (CMAKE_MATCH_4 LESS 1 OR CMAKE_MATCH_4 GREATER 65535))
    message(FATAL_ERROR "${name} has a port outside 1..65535: \"${value}\"")
  endif()
  if("${CMAKE_MATCH_1}" MATCHES "\\.\\.")
    message(FATAL_ERROR "${name} has an empty host label: \"${value}\"")
  endif()
endfunction()

# The feedback project key: a six-character prefix, then 36 lower-case hexadecimal digits.
function(tovra_check_feedback_key name value)
  if("${value}" STREQUAL "")
    return()
  endif()
  if(NOT "${value}" MATCHES "^[A-Za-z0-9_-][A-Za-z0-9_-][A-Za-z0-9_-][A-Za-z0-9_-][A-Za-z0-9_-][A-Za-z0-9_-][0-9a-f]+$")
    message(FATAL_ERROR "${name} must be a six-character prefix followed by 36 lower-case "
                        "hexadecimal digits, not \"${value}\"")
  endif()
  string(LENGTH "${value}" length)
  if(NOT length EQUAL 42)
    message(FATAL_ERROR "${name} must be 42 characters long, not ${length}")
  endif()
endfunction()

function(tovra_check_email name value)
  if("${value}" STREQUAL "")
    return()
  endif()
  if(NOT "${value}" MATCHES "^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$")
    message(FATAL_ERROR "${name} must be a plain e-mail address, not \"${value}\"")
  endif()
endfunction()

# All four values together: each in its form, the feedback base and key set together, and a
# support address whenever feedback is on (its failure message names that address).
function(tovra_check_build_values)
  tovra_check_https_origin(TOVRA_MAKER_SITE "${TOVRA_MAKER_SITE}")
  tovra_check_https_origin(TOVRA_FEEDBACK_BASE "${TOVRA_FEEDBACK_BASE}")
  tovra_check_feedback_key(TOVRA_FEEDBACK_PROJECT_KEY "${TOVRA_FEEDBACK_PROJECT_KEY}")
  tovra_check_email(TOVRA_SUPPORT_EMAIL "${TOVRA_SUPPORT_EMAIL}")
  if(("${TOVRA_FEEDBACK_BASE}" STREQUAL "") AND NOT ("${TOVRA_FEEDBACK_PROJECT_KEY}" STREQUAL ""))
    message(FATAL_ERROR "TOVRA_FEEDBACK_PROJECT_KEY is set but TOVRA_FEEDBACK_BASE is empty")
  endif()
  if(NOT ("${TOVRA_FEEDBACK_BASE}" STREQUAL "") AND ("${TOVRA_FEEDBACK_PROJECT_KEY}" STREQUAL ""))
    message(FATAL_ERROR "TOVRA_FEEDBACK_BASE is set but TOVRA_FEEDBACK_PROJECT_KEY is empty")
  endif()
  if(NOT ("${TOVRA_FEEDBACK_BASE}" STREQUAL "") AND ("${TOVRA_SUPPORT_EMAIL}" STREQUAL ""))
    message(FATAL_ERROR "TOVRA_SUPPORT_EMAIL is empty while feedback is configured")
  endif()
  # A surface name: letters, digits and dashes only, so it stays a plain word in the header.
  if(NOT "${TOVRA_PREVIEW_SURFACE}" MATCHES "^[A-Za-z0-9-]*$")
    message(FATAL_ERROR "TOVRA_PREVIEW_SURFACE must be a surface name such as library, not \"${TOVRA_PREVIEW_SURFACE}\"")
  endif()
endfunction()
