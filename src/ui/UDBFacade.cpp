/*
 * Answers the main window's connection questions by delegating to the object factory's logon,
 * connection and dictionary; nothing is cached here.
 */
#include "ui/UDBFacade.h"

#include "platform/uni/UUniConnection.h"
#include "targetdb/UDBDictionary.h"
#include "targetdb/UDBLogon.h"
#include "targetdb/UDBObjectFactory.h"

bool TDBFacade::Logoff()
{
    FFactory.GetLogon().Disconnect();
    return !IsConnected();
}

bool TDBFacade::IsConnected() const { return FFactory.GetConnection().Connected(); }

QString TDBFacade::GetConnectionText() const { return FFactory.GetDictionary().GetConnectionTitle(); }
