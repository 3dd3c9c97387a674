# The face shaping filters draw on the filter tests' GL fixture; the beauty pass also on the
# synthetic face frames.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/engine/filter_framework/filter_fixture.cpp
                               ${CMAKE_CURRENT_SOURCE_DIR}/engine/image-proc/face_frame_fixture.cpp)
target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/engine/filter_framework
                                           ${CMAKE_CURRENT_SOURCE_DIR}/engine/image-proc)
