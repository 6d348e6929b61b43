#include "engine/sweepora_app.h"

#include "engine/settings_store.h"

namespace {
// Created during static initialisation, before the entry point runs.
const std::shared_ptr<CSweeporaApp> g_sweepora_app = std::make_shared<CSweeporaApp>();
}  // namespace

// The settings store is created on first use, which is the script's
// construction here.
CSweeporaApp::CSweeporaApp()
    : script_(std::make_shared<CTidovanScript>(&SettingsStore::Instance())),
      identity_(std::make_shared<CQidGlobal>()) {}

CSweeporaApp::~CSweeporaApp() = default;

void CSweeporaApp::LoadDefaults() {
  SettingsStore::Instance().LoadDefaults();
}

void CSweeporaApp::LoadIdentity() {
  identity_->Load();
}

const std::shared_ptr<CSweeporaApp>& GetSweeporaApp() {
  return g_sweepora_app;
}
