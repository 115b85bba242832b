#!/usr/bin/env bash
# The main job. Until the command-line application exists it runs the suite's smoke test.
set -eu
build=${1:-build}
exec "$build/tests/test_client" --gtest_filter='Smoke*'
