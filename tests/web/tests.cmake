# The browser build's tests (included by tests/CMakeLists.txt in that build):
# the JavaScript linted, the GL layer alone in node against a recording
# stand-in for WebGL, and the site played in headless chromium, each script
# with a server at a port of its own and a browser profile of its own, so
# ctest runs them side by side; the one-file page in Firefox, in an X server
# of its own. Label web.
set(site $<TARGET_FILE_DIR:halvex>)
set(web_tests ${CMAKE_CURRENT_SOURCE_DIR}/web)
# Debian's eslint and acorn live in Debian's module folder, which this node
# does not search.
set(node_path NODE_PATH=/usr/share/nodejs)

# Linted by .eslintrc.json at the tree's root.
add_test(NAME web_lint COMMAND eslint --max-warnings 0 web/halvex-page.js web/halvex-sw.js
         support/gfx_opengl/backends/web.js support/gfx_opengl/backends/web_gl.js
         support/gfx_opengl/backends/web_png.js
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(web_lint PROPERTIES ENVIRONMENT ${node_path})

# The GL layer's own module is no part of the site; built with the tests.
add_custom_target(web_test_programs ALL)
add_dependencies(web_test_programs web_gl_layer)
add_test(NAME web_gl_layer COMMAND node ${web_tests}/gl_layer_test.js $<TARGET_FILE_DIR:web_gl_layer>)
set_tests_properties(web_gl_layer PROPERTIES ENVIRONMENT ${node_path})

# Debian's own python3, the one python3-selenium installs into.
foreach(script web_test web_page_test web_capture_test scale_test web_gl_test web_keys_test web_classroom_test)
  add_test(NAME web_${script} COMMAND /usr/bin/python3 ${web_tests}/${script}.py ${site})
endforeach()
add_test(NAME web_firefox_test COMMAND bash ${web_tests}/in_x_server.sh 1600x900
         /usr/bin/python3 ${web_tests}/firefox_test.py ${site})

get_property(tests DIRECTORY PROPERTY TESTS)
set_tests_properties(${tests} PROPERTIES LABELS web TIMEOUT 900)
