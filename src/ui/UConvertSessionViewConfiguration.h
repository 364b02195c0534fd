#pragma once

#include <QString>
#include <memory>
#include <vector>

class TConvertSession;
class TConvertSessionFormMapper;
class TConvertSessionSaveLoadAgent;
class TConvertUIPackage;
class TDataConvertController;

// Creates every controller of a session's wizard for its convert type,
// chains their changes (the source drives destination, item map, field map
// and preview; the destination drives item map and field map; the field
// map drives the preview), binds them to the session's option groups and
// to the UI packages, and loads, saves and validates them as a whole.
class TConvertSessionViewConfiguration
{
public:
    TConvertSessionViewConfiguration(TConvertSession &session, TConvertUIPackage &package);
    ~TConvertSessionViewConfiguration();

    TDataConvertController &SourceSetController() const { return *FControllers[0]; }
    TDataConvertController &DestSetController() const { return *FControllers[1]; }
    TDataConvertController &ItemMapController() const { return *FControllers[2]; }
    TDataConvertController &FieldMapController() const { return *FControllers[3]; }
    TDataConvertController &PreviewController() const { return *FControllers[4]; }
    TDataConvertController &RowsController() const { return *FControllers[5]; }
    TDataConvertController &RunController() const { return *FControllers[6]; }
    TDataConvertController &MiscController() const { return *FControllers[7]; }
    TConvertSessionFormMapper &FormMapper() const { return *FMapper; }
    // Saving, the close check and loading a file, over the same mapper.
    TConvertSessionSaveLoadAgent &Agent() const { return *FAgent; }
    TConvertSession &Session() const { return FSession; }

    void SaveAll();
    void LoadAll();
    // Loads the session file into the session.
    void LoadFile(const QString &fileName);
    // The run page's run, stop and view.
    void Run();
    void Stop();
    void View();

    // A controller by class name; a controller that does nothing when the
    // class is not (yet) registered.
    static std::unique_ptr<TDataConvertController> NewPart(const QString &className);
    static std::unique_ptr<TDataConvertController> AsController(std::unique_ptr<class TRttiObject> object);

private:
    TConvertSession &FSession;
    std::vector<std::unique_ptr<TDataConvertController>> FControllers;
    std::unique_ptr<TConvertSessionFormMapper> FMapper;
    std::unique_ptr<TConvertSessionSaveLoadAgent> FAgent;
};
