#pragma once

#include "ui/UDataConvertController.h"

#include <QList>

class QTableWidget;
class TDestOptions;
class TGridPreviewUIPackage;
class TSourceOptions;

// The preview grid of the summary page: the sample rows of the current
// item's source under the destination columns they are mapped to; source
// columns that are not copied are hidden.
class TGridPreviewController : public TDataConvertController
{
public:
    QString ClassName() const override { return QStringLiteral("TGridPreviewController"); }

    void InitUI() override;
    void SetItemOptions(TSourceOptions *source, TDestOptions *dest) override;
    void LoadOptionsToView() override;
    void SourceChanged() override;
    void MappingChanged() override;

    // A column narrower than 201 pixels grows to the font's point size
    // times the text's length when that is wider; a wider one is set to 200.
    static void FitColumn(QTableWidget *grid, int column, const QString &text);

private:
    void FillRows();
    void FillHeader();
    // Where each destination field's source column is in the sample.
    QList<int> SelectedPositions() const;

    TGridPreviewUIPackage *FPackage = nullptr;
    TSourceOptions *FSource = nullptr;
    TDestOptions *FDest = nullptr;
};
