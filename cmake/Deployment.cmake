# A deployment is a folder of resources: xml/<id>.xml (400 the configuration document,
# 401 the skin document), png/<id>.png (the skin's pictures), optionally png/<id>@2x.png (the
# same picture drawn at twice the pixels, for scaled screens) and icon/<id>-<size>.png.
# ardentia_add_client() builds a client executable with that deployment compiled in.

find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)

# ardentia_deployment_attribute(<dir> <attribute> <out-var>): an attribute of the
# deployment's configuration document (ASCII values only; empty when absent).
function(ardentia_deployment_attribute dir attribute out)
  file(STRINGS "${dir}/xml/400.xml" found REGEX "${attribute}=\"[^\"]*\"")
  string(REGEX MATCH "${attribute}=\"([^\"]*)\"" _ "${found}")
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# ardentia_deployment_name(<dir> <out-var>): the deployment's userClientAbout, the name of
# its executable; empty when it is not a plain file name.
function(ardentia_deployment_name dir out)
  ardentia_deployment_attribute("${dir}" userClientAbout name)
  if(NOT name MATCHES "^[A-Za-z0-9_.-]+$")
    set(name "")
  endif()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

# ardentia_add_client(<target> RESOURCE_DIR <dir> [OUTPUT_NAME <name>])
# Without OUTPUT_NAME the executable is named after the deployment's userClientAbout.
function(ardentia_add_client target)
  cmake_parse_arguments(ARG "" "RESOURCE_DIR;OUTPUT_NAME" "" ${ARGN})
  get_filename_component(dir "${ARG_RESOURCE_DIR}" ABSOLUTE)
  file(GLOB xml_files CONFIGURE_DEPENDS "${dir}/xml/*.xml")
  file(GLOB png_files CONFIGURE_DEPENDS "${dir}/png/*.png")
  file(GLOB icon_files CONFIGURE_DEPENDS "${dir}/icon/*.png")

  set(entries "")
  foreach(f IN LISTS xml_files)
    get_filename_component(id "${f}" NAME_WE)
    file(RELATIVE_PATH rel "${dir}" "${f}")
    string(APPEND entries "    <file alias=\"XML/${id}\">${rel}</file>\n")
  endforeach()
  foreach(f IN LISTS png_files)
    # "<id>" or "<id>@2x": the picture and its drawing at twice the pixels sit side by side.
    get_filename_component(id "${f}" NAME_WE)
    file(RELATIVE_PATH rel "${dir}" "${f}")
    string(APPEND entries "    <file alias=\"PNG/${id}\">${rel}</file>\n")
    # The match is read after the test: ${CMAKE_MATCH_1} in the same if() would expand
    # before the match is made.
    if(id MATCHES "^([0-9]+)@2x$")
      set(single "${CMAKE_MATCH_1}")
      if(NOT EXISTS "${dir}/png/${single}.png")
        message(WARNING "${f}: no png/${single}.png beside it; it is never used")
      endif()
    endif()
  endforeach()
  foreach(f IN LISTS icon_files)
    get_filename_component(stem "${f}" NAME_WE)
    string(REPLACE "-" "/" alias "${stem}")
    file(RELATIVE_PATH rel "${dir}" "${f}")
    string(APPEND entries "    <file alias=\"ICON/${alias}\">${rel}</file>\n")
  endforeach()

  set(gen "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources")
  file(CONFIGURE OUTPUT "${gen}.gresource.xml" CONTENT
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<gresources>
  <gresource prefix=\"/com/velmora/client\">
${entries}  </gresource>
</gresources>
" @ONLY)
  add_custom_command(
    OUTPUT "${gen}.c"
    COMMAND ${GLIB_COMPILE_RESOURCES} --sourcedir "${dir}" --generate-source
            --target "${gen}.c" "${gen}.gresource.xml"
    DEPENDS "${gen}.gresource.xml" ${xml_files} ${png_files} ${icon_files}
    COMMENT "Compiling the resources of ${target} from ${dir}")
  # An object library, so the bundle's constructor that registers it is always linked in.
  add_library(${target}_resources OBJECT "${gen}.c")
  target_link_libraries(${target}_resources PRIVATE PkgConfig::GLIB)
  set_source_files_properties("${gen}.c" PROPERTIES COMPILE_OPTIONS "-w")

  add_executable(${target} ${PROJECT_SOURCE_DIR}/src/app/main.cc)
  target_link_libraries(${target} PRIVATE ardentia_core ${target}_resources)
  target_compile_definitions(${target} PRIVATE G_LOG_DOMAIN="${ARDENTIA_LOG_DOMAIN}")

  set(name "${ARG_OUTPUT_NAME}")
  if(NOT name)
    ardentia_deployment_name("${dir}" name)
  endif()
  if(name)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME "${name}")
  endif()
endfunction()

# The resource bundle alone, for test programs that need a deployment's resources.
function(ardentia_add_resources target dir)
  ardentia_add_client(${target}_unused RESOURCE_DIR "${dir}" OUTPUT_NAME ${target}_unused)
  set_target_properties(${target}_unused PROPERTIES EXCLUDE_FROM_ALL TRUE)
  add_library(${target} ALIAS ${target}_unused_resources)
endfunction()
