#pragma once
// The page a new browser session starts on until the sign-in page takes its place.

#include "web/Form.h"

namespace platform::web {
class Label;
}

class TFormStart : public platform::web::Form {
public:
    TFormStart();

    platform::web::Label& lblWelcome;
};
