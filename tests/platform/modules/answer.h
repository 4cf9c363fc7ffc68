// The interface of the test modules of the module loader. A module is built
// for this version or for another (KELVANE_TEST_MODULE_VERSION).
#pragma once

#include "platform/modules.h"

#include <QtPlugin>

class AnswerInterface {
public:
    virtual ~AnswerInterface() = default;
    virtual int Answer() const = 0;
};

#ifdef KELVANE_TEST_MODULE_VERSION
#define KELVANE_TEST_ANSWER_IID "org.kelvane.GPSKelvane.TestAnswer/" KELVANE_TEST_MODULE_VERSION
#else
#define KELVANE_TEST_ANSWER_IID KELVANE_MODULE_IID("TestAnswer")
#endif
Q_DECLARE_INTERFACE(AnswerInterface, KELVANE_TEST_ANSWER_IID)
