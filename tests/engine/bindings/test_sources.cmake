# The test program of this folder also holds bindings generated for its probe class.
ae_tolua_module(probe_bindings NAME binding_probe PKG ${CMAKE_CURRENT_LIST_DIR}/binding_probe.pkg)
target_sources(${name} PRIVATE ${probe_bindings})
