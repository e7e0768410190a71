# skarnel_module(NAME sources...): an object library of one subsystem.
# The shared library shows only what the public headers mark for export.
function(skarnel_module name)
  add_library(skarnel_${name} OBJECT ${ARGN})
  set_target_properties(skarnel_${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(skarnel_${name} PUBLIC
    ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
endfunction()

# skarnel_module_glob(NAME DIR): the same, with every .cpp of DIR.
function(skarnel_module_glob name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    # A subsystem not written yet still gets its (empty) library.
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/empty_${name}.cpp)
    file(WRITE ${sources} "")
  endif()
  skarnel_module(${name} ${sources})
endfunction()

# skarnel_cipher_kernels(): adds the cipher's x86-64 assembly kernels to its module when the
# target is x86-64 with the System V calling convention and ELF objects, and
# SKARNEL_PORTABLE_CIPHER is off; SKARNEL_CIPHER_X86_64 tells the code. A macro, as languages
# are enabled at file scope; the C++ compiler assembles the .S file.
macro(skarnel_cipher_kernels)
  set(SKARNEL_CIPHER_X86_64 0)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND UNIX AND NOT APPLE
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

# Modules each subsystem's tests and benchmarks link, lowest first.
set(SKARNEL_DEPS_base base)
set(SKARNEL_DEPS_platform base)
set(SKARNEL_DEPS_cipher base cipher)
set(SKARNEL_DEPS_keys base cipher keys)
set(SKARNEL_DEPS_compress base compress)
set(SKARNEL_DEPS_text base cipher keys compress text)
set(SKARNEL_DEPS_file base cipher keys compress file)

# skarnel_link_modules(TARGET SUBSYSTEM): links the object files TARGET needs.
function(skarnel_link_modules target subsystem)
  if(DEFINED SKARNEL_DEPS_${subsystem})
    foreach(m IN LISTS SKARNEL_DEPS_${subsystem})
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:skarnel_${m}>)
    endforeach()
    if(keys IN_LIST SKARNEL_DEPS_${subsystem})
      target_link_libraries(${target} PRIVATE ${SKARNEL_KEYS_LIBRARIES})
    endif()
    target_include_directories(${target} PRIVATE
      ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)
  else()
    target_link_libraries(${target} PRIVATE skarnel_static)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  endif()
endfunction()
