# The filter tests' GL helpers (real textures, a capturing sink).
target_sources(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../filter_framework/filter_fixture.cpp)
