#!/usr/bin/env bash
# The tests of the threads under ThreadSanitizer, in a small tree of its own (build-tsan):
# the component run-time's calls and releases, the pipeline stage, the file engine's stages on
# files of several chunks, the secret pages passed between threads, and the tool's crew and
# commit queue.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DSKARNEL_TSAN=ON -DSKARNEL_BENCH=OFF -DSKARNEL_EXAMPLES=OFF -DSKARNEL_CLI=OFF >/dev/null
cmake --build build-tsan --target runtime_tests engine_tests file_tests platform_tests
# The crew and the commit queue need nothing of the library.
clang++-14 -std=c++20 -O1 -g1 -fsanitize=thread -Icli tests/cli/crew_test.cpp \
  tests/cli/commit_queue_test.cpp cli/files/crew.cpp cli/files/commit_queue.cpp -lgtest -lgtest_main \
  -pthread -o build-tsan/queue_tests
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
build-tsan/tests/runtime_tests --gtest_filter='Release.*:Runtime.*'
build-tsan/tests/engine_tests --gtest_filter='Stage.*'
build-tsan/tests/file_tests --gtest_filter='Follower.*:Pipeline.*:EncryptedLayout.*:SourceDigests.*'
build-tsan/tests/platform_tests --gtest_filter='SecretMemory.*'
build-tsan/queue_tests
