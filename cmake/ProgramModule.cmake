# add_program_module(name SOURCES ... LIBRARIES ...): one of the program's own modules, a library
# loaded when first needed (see ProgramModule). The same name on every system but the extension,
# built beside the program, with only its factory visible.
function(add_program_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/..)
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/app
                                           CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# module_beside(target module): a copy of one of the program's modules (entrylogix_charts...) next
# to target, where the program looks for its modules, kept up to date with the module.
function(module_beside target module)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/${module}${CMAKE_SHARED_MODULE_SUFFIX})
  file(RELATIVE_PATH folder ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  string(MAKE_C_IDENTIFIER "${module}_in_${folder}" copier)
  if(NOT TARGET ${copier})
    add_custom_command(OUTPUT ${copy} COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${module}> ${copy}
                       DEPENDS ${module})
    add_custom_target(${copier} DEPENDS ${copy})
  endif()
  add_dependencies(${target} ${copier})
endfunction()
