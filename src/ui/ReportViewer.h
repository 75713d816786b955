#pragma once

#include <QScrollArea>

class QLabel;
class Report;

// Shows the pages of a report one at a time on a dark background, at a zoom that follows the
// page width, the whole page or a percentage of the real size.
class ReportViewer : public QScrollArea {
    Q_OBJECT
public:
    enum class Zoom { PageWidth, WholePage, Percentage };

    static constexpr int deadSpace = 30;   // pixels around the page
    static constexpr int scrollIncrement = 20;

    explicit ReportViewer(QWidget *parent = nullptr);

    void setReport(Report *report);
    Report *report() const { return report_; }

    // Renders the report into the viewer (prepares it and shows its first page).
    void print();
    bool isRendered() const { return rendered_; }

    int absolutePageNo() const { return page_; }
    int pageCount() const;
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // Goes to a page, kept within the report's pages.
    void gotoPage(int page);

    Zoom zoomSetting() const { return zoom_; }
    void setZoomSetting(Zoom zoom);
    void setZoomPercentage(int percentage);
    // The zoom in force, in percent of the real size.
    int zoomPercentage() const;

    QString status() const { return status_; }
    // The page as shown (for checks and screenshots).
    QImage pageImage() const;

signals:
    void pageChanged();
    void statusChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    double pixelsPerPoint() const;
    double realSizePixelsPerPoint() const;
    void showPage();
    void setStatus(const QString &status);

    Report *report_ = nullptr;
    QWidget *canvas_ = nullptr;
    QLabel *pageLabel_ = nullptr;
    bool rendered_ = false;
    int page_ = 0;
    Zoom zoom_ = Zoom::PageWidth;
    int percentage_ = 100;
    QString status_;
};
