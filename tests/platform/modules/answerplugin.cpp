// A test module: it answers 42.
#include "answer.h"

#include <QObject>

// Makes a Qt plugin whose metadata and interface cast share one IID, which changes with
// KELVANE_TEST_MODULE_VERSION.
class AnswerPlugin : public QObject, public AnswerInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KELVANE_TEST_ANSWER_IID)
    Q_INTERFACES(AnswerInterface)

public:
    int Answer() const override { return 42; }
};

#include "answerplugin.moc"
