// Loads the skin's fonts ahead of the first paint, on a thread of its own.
//
// The first text a process draws pays for the system's font set-up, for
// reading the face's font file and for its first glyphs; for the wizard that
// is a good part of its start-up. Done here while the main thread creates the
// window, the first paint finds all of that ready. The thread only creates and
// measures fonts of its own: nothing it makes is shared or kept.
#ifndef TRELLUNE_TOOLKIT_FONT_WARM_UP_H_
#define TRELLUNE_TOOLKIT_FONT_WARM_UP_H_

#include <windows.h>

#include <thread>
#include <vector>

#include "toolkit/resource_list.h"

namespace toolkit {

// The LOGFONT the toolkit creates the font of |spec| from.
LOGFONTW LogFontFor(const FontSpec& spec);

class FontWarmUp {
 public:
  FontWarmUp() = default;
  FontWarmUp(const FontWarmUp&) = delete;
  FontWarmUp& operator=(const FontWarmUp&) = delete;
  // Waits for the thread.
  ~FontWarmUp();

  // Starts the thread for |specs| unless one was started before or |specs| is
  // empty. When no thread can be started, nothing happens: the fonts then
  // load at the first paint.
  void Start(const std::vector<FontSpec>& specs);

  // Returns once the thread (if any) has finished. Called before the toolkit
  // creates fonts itself and before the process ends.
  void Wait();

 private:
  std::thread thread_;
  bool started_ = false;
};

}  // namespace toolkit

#endif  // TRELLUNE_TOOLKIT_FONT_WARM_UP_H_
