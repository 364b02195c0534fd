/*
 * Emits aboutToShowPopup before the base class drops the list down.
 */
#include "ui/UDropDownComboBox.h"

void TDropDownComboBox::showPopup()
{
    emit aboutToShowPopup();
    QComboBox::showPopup();
}
