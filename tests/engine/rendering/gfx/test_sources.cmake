# The fixture writer's JPEG encoder shifts negative values, which the undefined-behaviour checks
# stop on; it is third-party code that only makes test input, so it is built without them.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/image_writer.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/image_writer.cpp PROPERTIES COMPILE_OPTIONS "-fno-sanitize=undefined")
