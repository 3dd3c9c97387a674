# The test program of this folder also holds bindings generated for its probe class.
ae_tolua_module(probe_bindings NAME binding_probe PKG ${CMAKE_CURRENT_LIST_DIR}/binding_probe.pkg)
target_sources(${name} PRIVATE ${probe_bindings})
# The filter manager's bindings draw for real through the pipeline helpers of the filter tests.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../filter_framework/filter_fixture.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/../image-proc/filter_mgr/pipeline_fixture.cpp)
# The scene fixture's POD model is written by the model-file builders of the POD tests.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../rendering/pod/pod_file_fixture.cpp)
