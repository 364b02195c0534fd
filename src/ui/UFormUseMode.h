#pragma once

// How a logon page is used: embedded in the combined logon dialog
// (fumMultiLogon) it stays open after connecting; alone (fumSingleLogon) it
// closes after a successful connect.
enum class TFormUseMode { fumConfig, fumSingleLogon, fumMultiLogon, fumSwitchLogon };
