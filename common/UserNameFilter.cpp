#include "UserNameFilter.h"

#include "UserNameRules.h"

#include <QLineEdit>
#include <QValidator>

namespace {

class UserNameValidator final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override {
        QString kept;
        kept.reserve(input.size());
        int cursor = position;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input[i];
            if (c.unicode() < 0x20 || c.unicode() == 0x7F || IsFilteredNameChar(c.unicode())) {
                if (i < position)
                    --cursor;
                continue;
            }
            kept.append(c);
        }
        input = kept;
        position = cursor;
        return Acceptable;
    }
};

} // namespace

void InstallUserNameFilter(QLineEdit& edit) {
    edit.setValidator(new UserNameValidator(&edit));
}
