/*
 * Answers two questions for the interface: whether a window is wide enough for the sidebar, and
 * which colour and icon stand for a file extension. The widget overload of hasSidebar hands its
 * window's width to the other overload, so the threshold is tested in one place. Colour and icon
 * are both looked up through findType in one constant table, so they always come from the same
 * row.
 */
#include "app/core/ui/app_layout.h"

#include <QWidget>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kovnel {

bool AppLayout::hasSidebar(qreal windowWidth)
{
    return !std::isnan(windowWidth) && windowWidth >= sidebarMinWidth;
}

bool AppLayout::hasSidebar(const QWidget *widget)
{
    if (!widget)
        return false;
    // The width is that of the top-level window, not of the widget: a 300 pixel pane in a 1200
    // pixel window still gets the sidebar.
    return hasSidebar(qreal(widget->window()->width()));
}

namespace {

struct TypeRow {
    std::initializer_list<const char16_t *> extensions;
    const AdaptiveColor *color;
    AppIcon icon;
};

// First match wins; anything else falls to the slate file icon.
const TypeRow typeRows[] = {
    {{u"pdf"}, &AppColors::danger, AppIcons::pictureAsPdfOutlined},
    {{u"doc", u"docx", u"odt", u"rtf", u"txt"}, &AppColors::slate, AppIcons::descriptionOutlined},
    {{u"xls", u"xlsx", u"ods", u"csv"}, &AppColors::success, AppIcons::tableChartOutlined},
    {{u"ppt", u"pptx"}, &AppColors::violet, AppIcons::slideshowOutlined},
    {{u"jpg", u"jpeg", u"png", u"webp", u"heic", u"heif", u"gif", u"bmp", u"tif", u"tiff"}, &AppColors::teal,
     AppIcons::imageOutlined},
    {{u"mp3", u"m4a", u"wav", u"ogg"}, &AppColors::slate, AppIcons::micNoneOutlined},
    {{u"zip"}, &AppColors::slate, AppIcons::folderZipOutlined},
    {{u"udf", u"eyp"}, &AppColors::accent, AppIcons::gavelOutlined},
    {{u"eml"}, &AppColors::slate, AppIcons::mailOutline},
};

// Only the argument is lowered, so table entries must be lower case. An empty extension, or one
// with its dot such as ".pdf", matches no row and gives null.
const TypeRow *findType(const QString &extension)
{
    // Locale-independent lower case: a capital I becomes i, so "PDF" and "HEIC" match.
    const QString ext = extension.toLower();
    for (const TypeRow &row : typeRows) {
        for (const char16_t *e : row.extensions) {
            if (ext == QStringView(e))
                return &row;
        }
    }
    return nullptr;
}

} // namespace

const AdaptiveColor &AppStyles::documentColor(const QString &extension)
{
    const TypeRow *row = findType(extension);
    return row ? *row->color : AppColors::slate;
}

AppIcon AppStyles::documentIcon(const QString &extension)
{
    const TypeRow *row = findType(extension);
    return row ? row->icon : AppIcons::insertDriveFileOutlined;
}

} // namespace kovnel
