# The library's modules, one object library a subsystem of src/, lowest first. Each states
# the modules it builds on with target_link_libraries (their include paths and build
# settings come with them); scripts/check-includes.sh holds the code to the same order.
# The shared library shows only what the public headers mark for export.

# skarnel_platform_sources(VAR): keeps in the list VAR the sources of the target system:
# on Windows each X_windows.cpp takes the place of its X.cpp, elsewhere it is left out; an
# X_posix.cpp has no Windows counterpart and is left out there.
function(skarnel_platform_sources var)
  set(kept)
  foreach(source IN LISTS ${var})
    string(REGEX REPLACE "\\.cpp$" "_windows.cpp" windows_source ${source})
    if(source MATCHES "_windows\\.cpp$")
      if(WIN32)
        list(APPEND kept ${source})
      endif()
    elseif(source MATCHES "_posix\\.cpp$")
      if(NOT WIN32)
        list(APPEND kept ${source})
      endif()
    elseif(NOT (WIN32 AND EXISTS ${windows_source}))
      list(APPEND kept ${source})
    endif()
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()

# skarnel_module(NAME [DEPS module...]): the object library of src/NAME, with the sources of
# the target system.
function(skarnel_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPS")
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  skarnel_platform_sources(sources)
  add_library(skarnel_${name} OBJECT ${sources})
  set_target_properties(skarnel_${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(skarnel_${name} PUBLIC
    ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
  foreach(dep IN LISTS arg_DEPS)
    target_link_libraries(skarnel_${name} PUBLIC skarnel_${dep})
  endforeach()
endfunction()

# skarnel_module_closure(OUT NAME): NAME and every module below it that it builds on,
# read from the links the modules state.
function(skarnel_module_closure out name)
  set(closure)
  set(pending skarnel_${name})
  while(pending)
    list(POP_FRONT pending target)
    if(target IN_LIST closure)
      continue()
    endif()
    list(APPEND closure ${target})
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(link MATCHES "^skarnel_")
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

# skarnel_fault_library(): the tests' build of the library: the platform's sources once more
# with SKARNEL_FILE_FAULTS, which gives the file layer its fault table
# (platform/file_faults.hpp), in place of the platform module. The shipped library has
# neither.
function(skarnel_fault_library)
  if(TARGET skarnel_test_static)
    return()
  endif()
  get_target_property(sources skarnel_platform SOURCES)
  add_library(skarnel_platform_faults OBJECT ${sources})
  set_target_properties(skarnel_platform_faults PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(skarnel_platform_faults PUBLIC
    ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(skarnel_platform_faults PUBLIC SKARNEL_FILE_FAULTS=1)
  skarnel_module_closure(modules runtime)
  set(objects)
  foreach(m IN LISTS modules)
    if(m STREQUAL "skarnel_platform")
      set(m skarnel_platform_faults)
    endif()
    list(APPEND objects $<TARGET_OBJECTS:${m}>)
  endforeach()
  add_library(skarnel_test_static STATIC ${objects})
  target_include_directories(skarnel_test_static PUBLIC
    ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
  target_compile_features(skarnel_test_static PUBLIC cxx_std_20)
  target_compile_definitions(skarnel_test_static PUBLIC SKARNEL_FILE_FAULTS=1)
  target_link_libraries(skarnel_test_static PUBLIC ${SKARNEL_KEYS_LIBRARIES})
  if(WIN32)
    target_link_libraries(skarnel_test_static PUBLIC bcrypt)
  endif()
endfunction()

# skarnel_link_modules(TARGET MODULE [FAULTS]): links the object files of MODULE and of every
# module it builds on into TARGET, with the libraries they need; FAULTS takes the tests' build
# of the platform, with its fault table. The text and file engines are run through the
# object's layer (the component) in their tests and benchmarks; the component's own link the
# whole library.
function(skarnel_link_modules target module)
  cmake_parse_arguments(PARSE_ARGV 2 arg "FAULTS" "" "")
  set(library skarnel_static)
  set(platform skarnel_platform)
  if(arg_FAULTS)
    skarnel_fault_library()
    set(library skarnel_test_static)
    set(platform skarnel_platform_faults)
    target_compile_definitions(${target} PRIVATE SKARNEL_FILE_FAULTS=1)
  endif()
  if(module STREQUAL "text" OR module STREQUAL "file")
    set(module component)
  endif()
  if(NOT TARGET skarnel_${module} OR module STREQUAL "component")
    target_link_libraries(${target} PRIVATE ${library})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    return()
  endif()
  skarnel_module_closure(modules ${module})
  foreach(m IN LISTS modules)
    if(m STREQUAL "skarnel_platform")
      set(m ${platform})
    endif()
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${m}>)
  endforeach()
  if(skarnel_keys IN_LIST modules)
    target_link_libraries(${target} PRIVATE ${SKARNEL_KEYS_LIBRARIES})
  endif()
  if(WIN32)
    target_link_libraries(${target} PRIVATE bcrypt)  # the system's random source
  endif()
  target_include_directories(${target} PRIVATE
    ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
endfunction()

# skarnel_link_c_host(TARGET): links a C program with the shared library. A library built
# with the sanitizers needs their C++ run-time too, which only the C++ driver links.
function(skarnel_link_c_host target)
  target_link_libraries(${target} PRIVATE skarnel_shared)
  if(SKARNEL_SANITIZE OR SKARNEL_FUZZ)
    set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX)
  endif()
endfunction()

# skarnel_cipher_kernels(): adds the cipher's x86-64 assembly kernels to its module when the
# target is x86-64 with ELF objects (System V) or built by mingw-w64 (Win64), and
# SKARNEL_PORTABLE_CIPHER is off; SKARNEL_CIPHER_X86_64 tells the code. A macro, as languages
# are enabled at file scope; the C++ compiler assembles the .S file.
macro(skarnel_cipher_kernels)
  set(SKARNEL_CIPHER_X86_64 0)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND ((UNIX AND NOT APPLE) OR MINGW)
     AND NOT SKARNEL_PORTABLE_CIPHER)
    set(SKARNEL_CIPHER_X86_64 1)
    if(NOT CMAKE_ASM_COMPILER)
      set(CMAKE_ASM_COMPILER ${CMAKE_CXX_COMPILER})
    endif()
    enable_language(ASM)
    target_sources(skarnel_cipher PRIVATE ${PROJECT_SOURCE_DIR}/src/cipher/kernels_x86_64.S)
  endif()
  target_compile_definitions(skarnel_cipher PRIVATE SKARNEL_CIPHER_X86_64=${SKARNEL_CIPHER_X86_64})
endmacro()
