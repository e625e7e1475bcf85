if(TOVRA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Qt's inline debug assertions fire on a continuation whose context object is gone before its
  # future finishes; the release library drops such a continuation, and so does the program.
  add_compile_definitions(QT_NO_DEBUG)
  # Line tables are all a sanitizer report needs; full debug information makes objects and links
  # several times larger.
  add_compile_options(-g1)
endif()

# ThreadSanitizer, for the plain C++ tests of make test-tsan (Qt is not built with it, so the
# tests of code that hands work over through Qt's thread pool are left out there).
if(TOVRA_TSAN)
  if(TOVRA_SANITIZE)
    message(FATAL_ERROR "TOVRA_TSAN and TOVRA_SANITIZE exclude each other")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g1)
  add_link_options(-fsanitize=thread)
endif()
