#pragma once

#include <QString>

class TDBObjectFactory;

// What the main window asks of the target side: log off, is it connected,
// the connection's title.
class TDBFacade
{
public:
    explicit TDBFacade(TDBObjectFactory &factory) : FFactory(factory) {}

    // True when the connection is closed afterwards.
    bool Logoff();
    bool IsConnected() const;
    QString GetConnectionText() const;

private:
    TDBObjectFactory &FFactory;
};
