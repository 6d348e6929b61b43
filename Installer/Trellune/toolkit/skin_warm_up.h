// Prepares the skin's fonts and pictures ahead of the first paint, on a thread
// of its own.
//
// The first text a process draws pays for the system's font set-up, for
// reading the face's font file and for its first glyphs, and every picture
// must be decoded before it is drawn; for the wizard that is a good part of
// its start-up. Done here while the main thread creates the window, the first
// paint finds all of that ready. The thread creates and measures fonts of its
// own (nothing of them is kept) and decodes the pictures it was handed, which
// the owner takes once the thread is done.
#ifndef TRELLUNE_TOOLKIT_SKIN_WARM_UP_H_
#define TRELLUNE_TOOLKIT_SKIN_WARM_UP_H_

#include <windows.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "toolkit/dib_picture.h"
#include "toolkit/resource_list.h"

namespace toolkit {

// The LOGFONT the toolkit creates the font of |spec| from.
LOGFONTW LogFontFor(const FontSpec& spec);

class SkinWarmUp {
 public:
  // A picture file to decode: its name and its bytes.
  struct PictureFile {
    std::wstring name;
    std::string bytes;
  };
  using DecodedPictures = std::vector<std::pair<std::wstring, std::unique_ptr<DibPicture>>>;

  SkinWarmUp() = default;
  SkinWarmUp(const SkinWarmUp&) = delete;
  SkinWarmUp& operator=(const SkinWarmUp&) = delete;
  // Waits for the thread.
  ~SkinWarmUp();

  // Starts the thread for |fonts| and the PNG pictures in |pictures| unless
  // one was started before or both are empty. Returns whether it started;
  // only then are the files moved out of |pictures|. Without a thread the
  // caller loads everything itself when it is needed.
  bool Start(const std::vector<FontSpec>& fonts, std::vector<PictureFile>* pictures);

  // Returns once the thread (if any) has finished. Called before the owner
  // creates fonts itself, takes pictures, and before the process ends.
  void Wait();

  // Whether pictures handed to the thread have not been taken yet.
  bool has_pictures() const { return pictures_pending_; }

  // Waits for the thread and returns the pictures it decoded, by name (null
  // for a file it could not decode, which is not a PNG the toolkit reads);
  // afterwards has_pictures() is false.
  DecodedPictures TakePictures();

 private:
  std::thread thread_;
  bool started_ = false;
  bool pictures_pending_ = false;
  DecodedPictures decoded_;  // written by the thread only until Wait
};

}  // namespace toolkit

#endif  // TRELLUNE_TOOLKIT_SKIN_WARM_UP_H_
