#include "frame/docservices.h"

void appInstallDocServices() {
  docServices.winSelAdd = app::WinSelAdd;
  docServices.winSelActivate = app::WinSelActivate;
  docServices.winSelRemove = app::WinSelRemove;
  docServices.markWindowClosing = app::MarkWindowClosing;
  docServices.controlStripsHidden = app::ControlStripsHidden;
  docServices.boardMessage = app::BoardMessage;
  docServices.boardProgress = app::BoardProgress;
  docServices.boardEndProgress = app::BoardEndProgress;
}
