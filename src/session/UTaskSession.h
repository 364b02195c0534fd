#pragma once

#include "session/USessionFileSetting.h"
#include "platform/USettingsStore.h"

#include <QString>
#include <memory>

// Base of a saved conversion session: its file, its kind's recent-files list
// and the backup copy made on every save.
class TTaskSession
{
public:
    virtual ~TTaskSession() = default;

    // Remembers the name, copies an existing file to name + ".bak", adds the
    // name to the recent list; subclasses then write their options.
    virtual void Save(const QString &fileName);
    // Remembers the name and adds it to the recent list; subclasses then read.
    virtual void Load(const QString &fileName);
    virtual bool IsSame(const TTaskSession &other) const = 0;
    virtual void SaveToFile(const QString &fileName) = 0;
    virtual bool IsEmpty() const = 0;
    virtual std::unique_ptr<TTaskSession> CreateEmptyCopy() const = 0;
    virtual QString GetDescription() const = 0;

    void ApplyFileSetting(const TSessionFileSetting &setting);

    const QString &FileName() const { return FFileName; }
    const QString &Filter() const { return FFilter; }
    const QString &DefaultExt() const { return FDefaultExt; }
    // The options section; "Convert" when the kind names none.
    QString Section() const;
    TRecentList &RecentFiles() { return FRecentFiles; }

private:
    TRecentList FRecentFiles;
    QString FFilter;
    QString FDefaultExt;
    QString FSection;
    QString FFileName;
};
