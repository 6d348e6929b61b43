// Stand-in for the product's programs in the process tests: copied under the
// names "Pomerix.exe", "POMERIX.EXE" or "Updater.exe", it only waits to be
// ended. It ends by itself after a minute so that a failed test leaves
// nothing running in the test prefix.
#include <windows.h>

int wmain() {
  Sleep(60 * 1000);
  return 0;
}
