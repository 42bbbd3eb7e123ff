# cmake --install: the module as another application's engine finds it.
#   PREFIX/lib/zml/ZuVireo/Controls/Verdant/   the plugin library beside its zmldir
#                                                (PREFIX/lib/zml is an import root:
#                                                zmlrun -I PREFIX/lib/zml, or ZML_IMPORT_PATH)
#   PREFIX/lib/                                  the platform's shared libraries
#   PREFIX/bin/zmlrun, PREFIX/bin/verdant-probe  the runner and the probe
# Everything finds its libraries relative to itself, so the prefix can move.
set(VERDANT_INSTALL_MODULE_DIR lib/zml/ZuVireo/Controls/Verdant)
foreach(lib zucore zugui zuresource zuvireo zuzml zuscene zutemplates zutemplatesext zucontrolsimpl)
  if(TARGET ${lib})
    set_target_properties(${lib} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${lib} LIBRARY DESTINATION lib)
  endif()
endforeach()
foreach(tool zmlrun verdant-probe)
  if(TARGET ${tool})
    set_target_properties(${tool} PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
    install(TARGETS ${tool} RUNTIME DESTINATION bin)
  endif()
endforeach()
if(TARGET zuvireocontrols2verdantstyleplugin)
  set_target_properties(zuvireocontrols2verdantstyleplugin PROPERTIES INSTALL_RPATH "$ORIGIN/../../../..")
  install(TARGETS zuvireocontrols2verdantstyleplugin LIBRARY DESTINATION ${VERDANT_INSTALL_MODULE_DIR})
  install(FILES ${PROJECT_BINARY_DIR}/zml/ZuVireo/Controls/Verdant/zmldir DESTINATION ${VERDANT_INSTALL_MODULE_DIR})
endif()
