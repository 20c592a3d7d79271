# The install: the program folder as the build lays it out (programs, their
# libraries, resources, stock files, effects, plug-ins and print add-ons
# side by side, each program finding the rest beside itself and its
# libraries through an $ORIGIN run path) goes to lib/korvaline; bin holds
# links to the programs a user or the desktop starts. The desktop finds the
# designer's entry, its icon, the document types and the thumbnailer under
# share.
set(KV_PROGRAM_DIR lib/korvaline)
set(KV_USER_PROGRAMS kvl kvedit kvrender kvmedia kvproject kvdesigns kvlayout kvcatalog kvmerge kvddump
                     kvdsample kvthumbnail kvprnsvr kvlabelflash kvcd4ctl bcUpdater kvwmplaunch)
install(DIRECTORY ${KV_BIN_DIR}/ DESTINATION ${KV_PROGRAM_DIR} USE_SOURCE_PERMISSIONS
        PATTERN "artbuild" EXCLUDE PATTERN "gxres" EXCLUDE PATTERN "stockbuild" EXCLUDE
        PATTERN "kvfuzzseeds" EXCLUDE)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/samples/ DESTINATION share/korvaline/samples)
# Links and the entries that name the programs by their installed path are
# made at install time, for the prefix of that install.
install(CODE "
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  file(MAKE_DIRECTORY \"\${root}/bin\" \"\${root}/share/applications\" \"\${root}/share/thumbnailers\")
  # The programs and libraries were copied as built: their run path keeps
  # only what leads from the file to the program folder.
  file(GLOB_RECURSE files LIST_DIRECTORIES false \"\${root}/${KV_PROGRAM_DIR}/*\")
  foreach(f \${files})
    if(IS_SYMLINK \"\${f}\")
      continue()
    endif()
    file(READ \"\${f}\" magic LIMIT 4 HEX)
    if(magic STREQUAL \"7f454c46\")
      file(RELATIVE_PATH below \"\${root}/${KV_PROGRAM_DIR}\" \"\${f}\")
      set(up \"\")
      string(REGEX MATCHALL \"/\" slashes \"\${below}\")
      foreach(s \${slashes})
        string(APPEND up \"/..\")
      endforeach()
      file(RPATH_SET FILE \"\${f}\" NEW_RPATH \"\\$ORIGIN\${up}\")
    endif()
  endforeach()
  foreach(p ${KV_USER_PROGRAMS})
    if(EXISTS \"\${root}/${KV_PROGRAM_DIR}/\${p}\")
      file(CREATE_LINK ../${KV_PROGRAM_DIR}/\${p} \"\${root}/bin/\${p}\" SYMBOLIC)
    endif()
  endforeach()
  file(READ \"${CMAKE_SOURCE_DIR}/share/korvaline.desktop.in\" entry)
  string(REPLACE \"@BINDIR@\" \"\${CMAKE_INSTALL_PREFIX}/bin\" entry \"\${entry}\")
  file(WRITE \"\${root}/share/applications/korvaline.desktop\" \"\${entry}\")
  file(READ \"${CMAKE_SOURCE_DIR}/kvshellex/korvaline.thumbnailer\" entry)
  string(REPLACE \"@BINDIR@\" \"\${CMAKE_INSTALL_PREFIX}/bin\" entry \"\${entry}\")
  file(WRITE \"\${root}/share/thumbnailers/korvaline.thumbnailer\" \"\${entry}\")
")
if(KV_BUILD_TESTS)
  add_test(NAME install_clean_start
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  set_tests_properties(install_clean_start PROPERTIES LABELS install TIMEOUT 600)
endif()
