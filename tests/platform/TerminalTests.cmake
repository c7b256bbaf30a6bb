# Tests of the terminal backend: the key map, decoder and text as unit tests, and the
# screen under tmux with a small demo program (label tmux).
ombrivane_test(platform_terminal_test SOURCES TerminalKeyMapTest.cpp TerminalTextTest.cpp
               LIBS ombrivane_platform)
add_executable(terminal_demo terminal_demo.cpp)
target_link_libraries(terminal_demo PRIVATE ombrivane_platform)
add_test(NAME platform_terminal_tmux
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/TerminalTmuxTest.sh $<TARGET_FILE:terminal_demo>
                 ${CMAKE_SOURCE_DIR}/tests/tmux_driver.sh)
set_tests_properties(platform_terminal_tmux PROPERTIES LABELS tmux TIMEOUT 300)
