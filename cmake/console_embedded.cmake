# Compiles the web console's page (every file under src/console/assets/) and
# the documentation for its help page (docs/*.md) into the console library.
# The lists are globbed at configure time so that an added file re-runs the
# configuration; the tables are regenerated whenever a file changes.

set(TOVRIK_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)

function(tovrik_embed target dir glob function out)
  file(GLOB_RECURSE deps CONFIGURE_DEPENDS "${dir}/${glob}")
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DDIR=${dir} -DGLOB=${glob} -DFUNCTION=${function} -DOUT=${out}
            -P ${CMAKE_SOURCE_DIR}/cmake/embed_files.cmake
    DEPENDS ${deps} ${CMAKE_SOURCE_DIR}/cmake/embed_files.cmake
    COMMENT "Embedding ${dir}/${glob}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

tovrik_embed(tovrik_console ${CMAKE_SOURCE_DIR}/src/console/assets "*" ConsoleAssets
             ${TOVRIK_GENERATED_DIR}/console_assets.cc)
tovrik_embed(tovrik_console ${CMAKE_SOURCE_DIR}/docs "*.md" HelpDocuments
             ${TOVRIK_GENERATED_DIR}/help_documents.cc)
