#include "StartForm.h"

#include "web/Label.h"

StartForm::StartForm()
    : platform::web::Form("FormStart"), lblWelcome(Add<platform::web::Label>("lblWelcome")) {
    SetTitle("Halvik");
    lblWelcome.SetCaption("Halvik Media Server");
    lblWelcome.SetBounds(16, 16, 400, 24);
}
