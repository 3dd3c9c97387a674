# The Cap'n Proto schemas of the world's records are compiled to C++ at build time; the generated
# code lives in the build tree only. Each schema is named by its file name alone (the compiler's
# source prefix is its folder), since that name is part of what the schema reports about itself.
# The code is generated under the calling folder's build tree, so a folder whose targets compile it
# (the library, a fuzz target) has a rule of its own and needs none of the other's targets built.

# ae_capnp_schemas(<out-var> DIR <schema folder> PREFIX <include path of the generated headers>)
# Sets <out-var> to the generated sources and adds the generated include root to <out-var>_INCLUDE.
function(ae_capnp_schemas out)
  cmake_parse_arguments(ARG "" "DIR;PREFIX" "" ${ARGN})
  file(GLOB schemas CONFIGURE_DEPENDS ${ARG_DIR}/*.cpb)
  set(root ${CMAKE_CURRENT_BINARY_DIR}/generated/capnp)
  set(out_dir ${root}/${ARG_PREFIX})
  set(sources)
  set(headers)
  foreach(schema IN LISTS schemas)
    get_filename_component(name ${schema} NAME)
    list(APPEND sources ${out_dir}/${name}.c++)
    list(APPEND headers ${out_dir}/${name}.h)
  endforeach()
  add_custom_command(OUTPUT ${sources} ${headers}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${CAPNP_EXECUTABLE} compile -oc++:${out_dir} --src-prefix=${ARG_DIR} ${schemas}
    DEPENDS ${schemas}
    WORKING_DIRECTORY ${ARG_DIR}
    COMMENT "Compiling Cap'n Proto schemas in ${ARG_PREFIX}"
    VERBATIM)
  set(${out} ${sources} PARENT_SCOPE)
  set(${out}_INCLUDE ${root} PARENT_SCOPE)
endfunction()

ae_capnp_schemas(AE_SCHEMA_SOURCES DIR ${CMAKE_SOURCE_DIR}/main/src/engine/system/world/schema
                 PREFIX engine/system/world/schema)
