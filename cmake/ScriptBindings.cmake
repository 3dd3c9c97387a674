# Script binding modules are generated at build time by tolua++ from the .pkg files beside their
# sources; the generated C++ lives in the build tree only (it carries a time stamp).

# ae_tolua_module(<out-var> NAME <module> PKG <module .pkg> [HOOKS <hooks.lua>])
# Sets <out-var> to the generated source. Every .pkg in the module file's folder is a dependency,
# so editing any of them regenerates; $pfile paths are relative to that folder. The hooks default
# to the engine's (main/src/engine/bindings/hooks.lua).
function(ae_tolua_module out)
  cmake_parse_arguments(ARG "" "NAME;PKG;HOOKS" "" ${ARGN})
  if(NOT ARG_HOOKS)
    set(ARG_HOOKS ${CMAKE_SOURCE_DIR}/main/src/engine/bindings/hooks.lua)
  endif()
  set(runner ${CMAKE_SOURCE_DIR}/cmake/RunTolua.cmake)
  get_filename_component(pkg_dir ${ARG_PKG} DIRECTORY)
  file(GLOB pkgs CONFIGURE_DEPENDS ${pkg_dir}/*.pkg)
  set(output ${CMAKE_BINARY_DIR}/generated/bindings/${ARG_NAME}.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DTOLUA=${TOLUA_EXECUTABLE} -DNAME=${ARG_NAME} -DPKG=${ARG_PKG}
            -DHOOKS=${ARG_HOOKS} -DOUTPUT=${output} -P ${runner}
    DEPENDS ${pkgs} ${ARG_HOOKS} ${runner}
    WORKING_DIRECTORY ${pkg_dir}
    COMMENT "Generating script bindings ${ARG_NAME}"
    VERBATIM)
  # Glue code, large and mostly generated: not worth the optimiser's time in test builds. A module
  # that returns another module's class by value gets that class's collector without using it.
  set_source_files_properties(${output} PROPERTIES COMPILE_OPTIONS "$<$<CONFIG:Debug>:-O0>;-Wno-unused-function")
  set(${out} ${output} PARENT_SCOPE)
endfunction()

ae_tolua_module(AE_GENERATED_SOURCES NAME ae_core PKG ${CMAKE_SOURCE_DIR}/main/src/engine/bindings/ae_core.pkg)
ae_tolua_module(scene_bindings NAME scene PKG ${CMAKE_SOURCE_DIR}/main/src/engine/bindings/ae_scene.pkg)
list(APPEND AE_GENERATED_SOURCES ${scene_bindings})
ae_tolua_module(physics_bindings NAME physics PKG ${CMAKE_SOURCE_DIR}/main/src/engine/bindings/physics.pkg)
list(APPEND AE_GENERATED_SOURCES ${physics_bindings})
