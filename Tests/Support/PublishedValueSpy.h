#pragma once

// Counts the notifications of every published value of a model together, for tests that ask whether
// anything at all was assigned. The model itself has no such signal: a view hears only of what it shows.

#include "Model/AppModel.h"

#include <QMetaMethod>
#include <QSignalSpy>

#include <memory>
#include <vector>

namespace ModelTesting {

class PublishedValueSpy {
public:
    explicit PublishedValueSpy(const Pellistrander::AppModel &model)
    {
        // Every signal the model declares is the notification of one published value.
        const QMetaObject &meta = Pellistrander::AppModel::staticMetaObject;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            if (method.methodType() == QMetaMethod::Signal)
                m_spies.push_back(std::make_unique<QSignalSpy>(&model, method));
        }
    }

    // The notifications since the spy was made, of all values together.
    int count() const
    {
        int total = 0;
        for (const auto &spy : m_spies)
            total += int(spy->count());
        return total;
    }

private:
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

} // namespace ModelTesting
