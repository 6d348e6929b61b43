// Times the removal of identical trees of small files three ways in one run:
// RemoveFolderTree, the minimal FindFirstFileExW/DeleteFileW/RemoveDirectoryW
// loop it is measured against, and "cmd /c rd /s /q". Prints one line per
// measurement and, last, "removal ratio=<ours/loop> rd_speedup=<rd/ours>"
// with the medians of the rounds.
//
//   removal_bench.exe WORK_FOLDER [FILES] [FOLDERS] [ROUNDS]
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/file_removal.h"

namespace {

// Seconds since an arbitrary start, so only differences mean anything; the counter frequency is
// read once, on the first call.
double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// |folders| folders directly in |root|, |files| files of 100 bytes spread
// evenly over them.
bool BuildTree(const std::wstring& root, int files, int folders) {
  // Fails when root already exists, which is why wmain gives every tree a name unique to the
  // process and the round.
  if (!CreateDirectoryW(root.c_str(), nullptr))
    return false;
  const std::string content(100, 'r');
  for (int folder = 0; folder < folders; ++folder) {
    std::wstring folder_path = root + L"\\d" + std::to_wstring(folder);
    if (!CreateDirectoryW(folder_path.c_str(), nullptr))
      return false;
    // Round-robin spread: folder k gets files k, k+folders, k+2*folders and so on, so 20000 files
    // over 400 folders gives 50 each; with fewer files than folders the last folders stay empty.
    for (int file = folder; file < files; file += folders) {
      std::wstring file_path = folder_path + L"\\f" + std::to_wstring(file) + L".dat";
      // CREATE_NEW fails on an existing file, which aborts the build.
      HANDLE handle = CreateFileW(file_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle == INVALID_HANDLE_VALUE)
        return false;
      DWORD written = 0;
      WriteFile(handle, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
      CloseHandle(handle);
    }
  }
  return true;
}

// The baseline: search, delete, recurse, remove; nothing else.
void MinimalLoop(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  // Basic info and large fetch skip short names and fetch entries in bigger batches, keeping the
  // baseline's cost per entry low.
  HANDLE search = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &entry,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const wchar_t* name = entry.cFileName;
      // Skips "." and "..", which would otherwise recurse into the folder itself or its parent.
      if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)))
        continue;
      std::wstring path = folder + L"\\" + name;
      // The recursive call empties and removes each subfolder before the RemoveDirectoryW below,
      // which only removes empty folders.
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        MinimalLoop(path);
      else
        DeleteFileW(path.c_str());
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  // Runs even when the search failed, so a folder that could not be listed is still tried.
  RemoveDirectoryW(folder.c_str());
}

bool RunRd(const std::wstring& folder) {
  // Quoted so that a work folder containing spaces stays one argument.
  std::wstring command = L"cmd.exe /c rd /s /q \"" + folder + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  // CreateProcessW may write into the command buffer, so it gets the string's own writable
  // storage.
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info))
    return false;
  // The time includes starting cmd.exe; the return value says only that the process started, and
  // the Exists check in wmain catches what rd left.
  WaitForSingleObject(info.hProcess, INFINITE);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  // Even counts average the two middle values: {4,1,3,2} sorts to {1,2,3,4} and gives 2.5.
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: removal_bench WORK_FOLDER [FILES] [FOLDERS] [ROUNDS]\n");
    return 2;
  }
  const std::wstring work = argv[1];
  // _wtoi gives 0 for text that is not a number; 0 folders builds only the root.
  const int files = argc > 2 ? _wtoi(argv[2]) : 20000;
  const int folders = argc > 3 ? _wtoi(argv[3]) : 400;
  // At least one round, so every vector holds a value by the time Median runs; rd holds exactly
  // one.
  const int rounds = argc > 4 ? std::max(1, _wtoi(argv[4])) : 3;
  CreateDirectoryW(work.c_str(), nullptr);

  std::vector<double> ours, loop, rd;
  for (int round = 0; round < rounds; ++round) {
    // rd is slow; it runs in the first round only.
    const bool with_rd = round == 0;
    // The process id and round number make every tree name new, as BuildTree requires.
    const std::wstring suffix = std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(round);
    const std::wstring ours_tree = work + L"\\ours-" + suffix;
    const std::wstring loop_tree = work + L"\\loop-" + suffix;
    const std::wstring rd_tree = work + L"\\rd-" + suffix;
    // All trees of a round are built before any of them is timed.
    if (!BuildTree(ours_tree, files, folders) || !BuildTree(loop_tree, files, folders) ||
        (with_rd && !BuildTree(rd_tree, files, folders))) {
      fprintf(stderr, "removal_bench: cannot build the trees in %ls\n", work.c_str());
      return 1;
    }
    // Alternate the order so neither side always runs on a warmer cache.
    for (int turn = 0; turn < 2; ++turn) {
      // Even rounds time RemoveFolderTree first, odd rounds the minimal loop first.
      if ((turn == 0) == (round % 2 == 0)) {
        double start = Now();
        RemovalOutcome outcome;
        // The outcome is not inspected; the Exists check below decides whether the removal was
        // complete.
        RemoveFolderTree(ours_tree + L"\\", RemovalOptions(), &outcome);
        ours.push_back(Now() - start);
        printf("round %d RemoveFolderTree %.3f s\n", round, ours.back());
      } else {
        double start = Now();
        MinimalLoop(loop_tree);
        loop.push_back(Now() - start);
        printf("round %d minimal loop %.3f s\n", round, loop.back());
      }
    }
    if (with_rd) {
      double start = Now();
      RunRd(rd_tree);
      rd.push_back(Now() - start);
      printf("round %d rd /s /q %.3f s\n", round, rd.back());
    }
    // A tree left behind stops the run, since its time would not measure a full removal.
    if (Exists(ours_tree) || Exists(loop_tree) || (with_rd && Exists(rd_tree))) {
      fprintf(stderr, "removal_bench: a tree was not removed completely\n");
      return 1;
    }
    // Flushing each round keeps the lines already printed if a later round ends the program.
    fflush(stdout);
  }
  // Succeeds only when the work folder is empty, so a folder that held other things is kept.
  RemoveDirectoryW(work.c_str());

  const double ours_median = Median(ours);
  const double loop_median = Median(loop);
  const double rd_median = Median(rd);
  // A ratio below 1 means RemoveFolderTree beat the minimal loop, and an rd_speedup above 1 means
  // it beat rd.
  printf("removal ratio=%.3f rd_speedup=%.2f ours_s=%.3f loop_s=%.3f rd_s=%.3f files=%d folders=%d "
         "rounds=%d\n",
         ours_median / loop_median, rd_median / ours_median, ours_median, loop_median, rd_median,
         files, folders, rounds);
  return 0;
}
