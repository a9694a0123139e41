#pragma once
// The page a new browser session starts on until the sign-in page takes its place.

#include "web/Form.h"

namespace platform::web {
class Label;
}

class StartForm : public platform::web::Form {
public:
    StartForm();

    platform::web::Label& lblWelcome;
};
