// The uninstaller's application object: the one per-process holder of the
// uninstall script, the channel-identity loader and the skin archive buffer.
// It is created during static initialisation, before the entry point runs, and
// lives until process exit.
#ifndef TRELLUNE_ENGINE_SWEEPORA_APP_H_
#define TRELLUNE_ENGINE_SWEEPORA_APP_H_

#include <memory>

#include "engine/qid_global.h"
#include "engine/tidovan_script.h"
#include "engine/util/byte_buffer.h"

class CSweeporaApp {
 public:
  CSweeporaApp();
  ~CSweeporaApp();
  CSweeporaApp(const CSweeporaApp&) = delete;
  CSweeporaApp& operator=(const CSweeporaApp&) = delete;

  // Fills the settings store with its defaults.
  void LoadDefaults();

  // Overlays install path and channel identity from the user settings file.
  void LoadIdentity();

  // The uninstall script, built with the process-wide settings store; the
  // wizard hands it to the composer's Start. Never null.
  const std::shared_ptr<CTidovanScript>& script() const { return script_; }
  const std::shared_ptr<CQidGlobal>& identity() const { return identity_; }
  // The deciphered skin archive (filled by the wizard's LoadWizardSkin);
  // empty until the skin is loaded, never written
  // afterwards, read by the toolkit for the rest of the run.
  ByteBuffer& skin_archive() { return skin_archive_; }

 private:
  std::shared_ptr<CTidovanScript> script_;
  std::shared_ptr<CQidGlobal> identity_;
  ByteBuffer skin_archive_;
};

// The process-wide application object, created during static initialisation.
// Never null once main code runs.
const std::shared_ptr<CSweeporaApp>& GetSweeporaApp();

#endif  // TRELLUNE_ENGINE_SWEEPORA_APP_H_
