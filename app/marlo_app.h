// The application object: start-up and the one modal dialog.
#pragma once

#include "framework/app.h"

class CmarloApp : public framework::CWinApp {
 public:
  CmarloApp();

  BOOL InitInstance() override;

  DECLARE_MESSAGE_MAP()
};

extern CmarloApp theApp;
