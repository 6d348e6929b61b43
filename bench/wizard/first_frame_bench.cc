// Times process start to the first painted frame of a window, for the
// wizard against a bare GDI+ window, alternating round by round in one run.
// A frame counts as painted when the screen pixel at a given client point of
// the window of the given class shows the skin's blue. After each round the
// process's peak working set is taken and the process is ended.
//
//   first_frame_bench.exe ROUNDS NAME CLASS X Y COMMAND_LINE [NAME CLASS X Y COMMAND_LINE]...
//
// Prints per program "NAME median_ms=M shown_ms=S peak_kib=P" (medians of
// the rounds, S when the window first was visible; largest peak) and, last, "ratio=<first median / second median>".
#include <windows.h>
#include <psapi.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Program {
  std::wstring name;
  std::wstring window_class;
  POINT point;
  std::wstring command_line;
  std::vector<double> times_ms;
  std::vector<double> shown_ms;  // when the window was first visible
  SIZE_T peak_bytes = 0;
};

// The skin's start button and the baseline's fill: clearly blue.
bool IsSkinBlue(COLORREF colour) {
  return colour != CLR_INVALID && GetBValue(colour) > 200 && GetRValue(colour) < 120 &&
         GetGValue(colour) < 160;
}

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

// One start of |program|; false when no frame showed within 30 seconds.
bool RunOnce(Program& program) {
  std::vector<wchar_t> command(program.command_line.begin(), program.command_line.end());
  command.push_back(L'\0');
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  LARGE_INTEGER start, now;
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return false;
  bool painted = false;
  double shown = -1;
  HDC screen = GetDC(nullptr);
  for (;;) {
    QueryPerformanceCounter(&now);
    if (Milliseconds(start, now) > 30000) break;
    HWND window = FindWindowW(program.window_class.c_str(), nullptr);
    if (window != nullptr && IsWindowVisible(window)) {
      if (shown < 0) shown = Milliseconds(start, now);
      POINT at = program.point;
      ClientToScreen(window, &at);
      if (IsSkinBlue(GetPixel(screen, at.x, at.y))) {
        painted = true;
        break;
      }
    }
    Sleep(1);
  }
  ReleaseDC(nullptr, screen);
  if (painted) {
    program.times_ms.push_back(Milliseconds(start, now));
    program.shown_ms.push_back(shown);
  }
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  if (GetProcessMemoryInfo(process.hProcess, &counters, sizeof(counters)))
    program.peak_bytes = std::max(program.peak_bytes, counters.PeakWorkingSetSize);
  TerminateProcess(process.hProcess, 0);
  WaitForSingleObject(process.hProcess, 10000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Let the window's remains leave the screen before the next start.
  Sleep(300);
  return painted;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 7 || (argc - 2) % 5 != 0) {
    fprintf(stderr, "usage: first_frame_bench ROUNDS (NAME CLASS X Y COMMAND_LINE)...\n");
    return 2;
  }
  // The points and pixels of a DPI-aware window are its own pixels only to
  // an aware observer; an unaware one sees them scaled to 96 DPI.
  SetProcessDPIAware();
  const int rounds = _wtoi(argv[1]);
  std::vector<Program> programs;
  for (int i = 2; i + 4 < argc; i += 5) {
    Program program;
    program.name = argv[i];
    program.window_class = argv[i + 1];
    program.point = {_wtoi(argv[i + 2]), _wtoi(argv[i + 3])};
    program.command_line = argv[i + 4];
    programs.push_back(program);
  }
  // One warm-up start each, not counted: the first start loads the system's
  // libraries from disk.
  for (Program& program : programs) {
    RunOnce(program);
    program.times_ms.clear();
    program.shown_ms.clear();
  }
  for (int round = 0; round < rounds; ++round) {
    for (Program& program : programs) {
      if (!RunOnce(program)) {
        fwprintf(stderr, L"%ls: no painted frame within 30 s\n", program.name.c_str());
        return 1;
      }
    }
  }
  for (const Program& program : programs) {
    printf("%ls median_ms=%.1f shown_ms=%.1f peak_kib=%lu\n", program.name.c_str(),
           Median(program.times_ms), Median(program.shown_ms),
           static_cast<unsigned long>(program.peak_bytes / 1024));
  }
  const double baseline = Median(programs.back().times_ms);
  printf("ratio=%.3f\n", baseline > 0 ? Median(programs.front().times_ms) / baseline : 0.0);
  return 0;
}
