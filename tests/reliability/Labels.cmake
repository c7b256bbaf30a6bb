# Read by ctest after the discovered tests: a test gets more than one label here, since the
# discovery takes only one.
if(reliability_soak_test_TESTS)
  set_tests_properties(${reliability_soak_test_TESTS} PROPERTIES LABELS "reliability;slow")
endif()
if(reliability_valgrind_test_TESTS)
  set_tests_properties(${reliability_valgrind_test_TESTS}
                       PROPERTIES LABELS "reliability;valgrind;slow")
endif()
