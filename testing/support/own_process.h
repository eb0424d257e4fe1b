// Test cases named OwnProcess_... run only through their own CTest entries
// (qz_add_process_test), each in a process of its own with the environment
// it needs; the plain discovery of their executable leaves them out. Run by
// hand with the whole executable they skip.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#define QZ_OWN_PROCESS_ONLY()                                                                    \
  do {                                                                                           \
    if (!std::getenv("QZ_TEST_OWN_PROCESS"))                                                     \
      GTEST_SKIP() << "runs in a process of its own through its CTest entry (qz_add_process_test)"; \
  } while (0)
