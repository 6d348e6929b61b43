#!/usr/bin/env bash
# The main job. For now: builds the installation folder and lists it.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
bash scripts/build.sh
