/* Resource, control and command numbers, shared by the resource script and the code. */
#ifndef VARARUVIDO_RESOURCE_IDS_H
#define VARARUVIDO_RESOURCE_IDS_H

/* Dialogs, menu, accelerators, cursors */
#define IDD_MAIN 1
#define IDD_ABOUT 2
#define IDD_SETUP 3
#define IDD_GOTO_LBA 4
#define IDD_SLOW_BLOCKS 5
#define IDD_PROGRESS 6
#define IDD_SCAN 7
#define IDM_MAIN 1
#define IDA_MAIN 1
#define IDC_VIEW_CURSOR 1
#define IDC_HAND_CURSOR 2

/* Main window controls */
#define IDC_HEADER_EDIT 1000
#define IDC_BLOCK_VIEW 1002
#define IDC_SCALE_VIEW 1003
#define IDC_LATENCY_GRAPH 1004
#define IDC_COUNT_1 2001
#define IDC_COUNT_2 2003
#define IDC_COUNT_3 2005
#define IDC_COUNT_4 2007
#define IDC_COUNT_5 2009
#define IDC_COUNT_6 2011
#define IDC_LABEL_1 2012
#define IDC_LABEL_2 2013
#define IDC_LABEL_3 2014
#define IDC_LABEL_4 2015
#define IDC_LABEL_5 2016
#define IDC_LABEL_6 2017
#define IDC_SHARE_1 2018
#define IDC_SHARE_2 2019
#define IDC_SHARE_3 2020
#define IDC_SHARE_4 2021
#define IDC_SHARE_5 2022
#define IDC_SHARE_6 2023
#define IDC_HOVER_COLOR 2024
#define IDC_TOTAL 2025
#define IDC_SELECTED_COLOR 2026
#define IDC_TOP_LBA 2100
#define IDC_HOVER_LBA 2101
#define IDC_HOVER_TIME 2102
#define IDC_SELECTED_LBA 2103
#define IDC_SELECTED_TIME 2104

/* Settings dialog controls */
#define IDC_SETUP_SCALE 1000
#define IDC_SETUP_SPIN 1001
#define IDC_SETUP_BOUND_1 1002
#define IDC_SETUP_BOUND_2 1003
#define IDC_SETUP_BOUND_3 1004
#define IDC_SETUP_BOUND_4 1005
#define IDC_SETUP_BOUND_5 1006
#define IDC_SETUP_RESET 1007
#define IDC_SETUP_COLOR_1 2000
#define IDC_SETUP_COLOR_2 2001
#define IDC_SETUP_COLOR_3 2002
#define IDC_SETUP_COLOR_4 2003
#define IDC_SETUP_COLOR_5 2004
#define IDC_SETUP_COLOR_6 2005

/* Commands: menu items, accelerators and the legend's colour boxes */
#define CMD_EXIT 2
#define CMD_OPEN 5000
#define CMD_SAVE_REPORT 5001
#define CMD_SAVE_PICTURE 5002
#define CMD_SAVE_SLOW 5003
#define CMD_RECENT_FIRST 5010
#define CMD_RECENT_LAST 5017
#define CMD_COMPARE 5004
#define CMD_LEAVE_DIFFERENCE 5005
#define CMD_SCAN_DISK 5020
#define CMD_SCAN_STOP 5021 /* "Остановить проверку", "Продолжить проверку" once stopped */
#define CMD_ZOOM_IN 5100
#define CMD_ZOOM_OUT 5101
#define CMD_STRIP_WORST_BLOCK 5102
#define CMD_FIND_1 5150
#define CMD_FIND_2 5151
#define CMD_FIND_3 5152
#define CMD_FIND_4 5153
#define CMD_FIND_5 5154
#define CMD_FIND_6 5155
#define CMD_GOTO_LBA 5160
#define CMD_COPY_BLOCK 5161
#define CMD_LATENCY_GRAPH 5162
#define CMD_SETTINGS 5199
#define CMD_ABOUT 5200
#define CMD_TERMS 5201

/* Go to LBA, the slow-block list's options and the progress of long work */
#define IDC_GOTO_LBA_EDIT 1001
#define IDC_SLOW_OVER 1001
#define IDC_SLOW_TEXT 1002
#define IDC_SLOW_CSV 1003
#define IDC_SLOW_BADBLOCKS 1004
#define IDC_SLOW_FS_BLOCK 1005
#define IDC_SLOW_SECTOR 1006
#define IDC_PROGRESS_TEXT 1001
#define IDC_PROGRESS_BAR 1002

/* The disk scan's dialog */
#define IDC_SCAN_DISKS 1001
#define IDC_SCAN_BLOCK 1002
#define IDC_SCAN_FROM 1003
#define IDC_SCAN_TO 1004
#define IDC_SCAN_LOG 1005
#define IDC_SCAN_BROWSE 1006

/* About dialog: its picture and the texts set when it opens */
#define IDB_DRIVE 1
#define IDC_ABOUT_TITLE 100
#define IDC_ABOUT_VERSION 101
#define IDC_ABOUT_AUTHOR 102
#define IDC_ABOUT_PICTURE 200

/* Terms dialog. Its dialog and document are both named ANTILICENSE (the
   document of type RTF), its icon COPYLEFT: names, so the script spells them. */
#define IDC_TERMS_TEXT 1000

/* Window classes of the program's own controls and dialogs */
#define VIEW_CLASS "orvo/vararuvido/view.wndclass"
#define COLORBOX_CLASS "orvo/vararuvido/colorbox.wndclass"
#define SCALEVIEW_CLASS "orvo/vararuvido/scaleview.wndclass"
#define LATENCYGRAPH_CLASS "orvo/vararuvido/latencygraph.wndclass"
#define DIALOG_CLASS "orvo/vararuvido/dialog.wndclass"
#define TERMS_DIALOG_CLASS "orvo/antilicensedialog.wndclass"

/* Private messages, numbered from WM_USER + 1 within each control class */
#define VIEW_RELAYOUT 1025 /* wParam: VIEW_FROM_FIRST_ROW for a new log; 0 keeps the first block in the top row */
#define VIEW_FROM_FIRST_ROW 1
#define VIEW_TO_LAST_ROW 2 /* VIEW_RELAYOUT's wParam for a grown log whose end stays in view: one repaint */
#define VIEW_GROWN 4 /* with VIEW_RELAYOUT's wParam: the log only gained records; rows already shown are not painted again */
#define VIEW_SCROLLTOROW 1026
#define VIEW_PALETTECHANGED 1027
#define VIEW_SETPAINT 1028 /* lParam: the owner's TAlternatePaint, or 0 for the categories */
#define VIEW_GETLAYOUT 1029 /* lParam: a TMapLayout that the view fills */
#define VIEW_SETSOURCE 1030 /* lParam: the owner's TViewSource, kept while the view lives; laid out anew from the first row */
#define VIEW_CENTREBLOCK 1031 /* lParam: a block index; its row is scrolled to the middle, reported as a scroll is */
#define VIEW_SETSELECTION 1032 /* lParam: the block to frame, or -1; the view reports it as VIEWN_SELECTED */
#define SCALEVIEW_REDRAW 1025
#define SCALEVIEW_PALETTECHANGED 1026
#define SCALEVIEW_SHOWCOLUMNS 1027
#define SCALEVIEW_SETPAINT 1028 /* as VIEW_SETPAINT */
#define SCALEVIEW_SETSOURCE 1029 /* as VIEW_SETSOURCE; nothing drawn until the next SCALEVIEW_REDRAW */
#define SCALEVIEW_SETSTYLE 1030 /* wParam: a TStripStyle; the columns shown are drawn in it */
#define SCALEVIEW_SETFRAME 1031 /* wParam: the block map's first record shown, lParam: how many; 0 removes the frame */
#define LATENCYGRAPH_SETSCHEME 1025 /* lParam: the owner's TCategoryScheme, kept while the graph lives */
#define LATENCYGRAPH_SETZONES 1026  /* lParam: the owner's vector of TLatencyZone, kept until the next; 0: being counted */
#define LATENCYGRAPH_GETHOVERED 1027 /* the zone under the pointer, or -1 */
#define COLORBOX_SETCOLOR 1025
#define COLORBOX_GETCOLOR 1026

/* Every private message posted to a window of the program's own (WM_APP + n,
   WM_APP being 0x8000), and every timer: the background jobs post their end
   once, their progress is read on a timer of the window that shows it. */
#define WM_PASS_START 0x8001      /* main window, to itself: the open pass starts once the window is up */
#define WM_PASS_DONE 0x8002       /* main window, from the open pass: wParam its generation */
#define WM_DIFFERENCE_DONE 0x8003 /* main window, from the difference job: wParam its generation */
#define WM_JOB_DONE 0x8004        /* progress dialog, from its job: wParam its generation */
#define WM_ZONES_DONE 0x8005      /* main window, from the latency zones' job: wParam its generation */
#define WM_LOG_CHANGED 0x8006     /* main window, sent by its message loop: the open log's folder changed */
#define TIMER_SCROLLBAR 1           /* block map view: the scroll bar follows the map once a frame */
#define TIMER_PASS_PROGRESS 2       /* main window: the open pass's counts, strip and caption */
#define TIMER_DIFFERENCE_PROGRESS 3 /* main window: the difference job's percent in the caption */
#define TIMER_JOB_PROGRESS 4        /* progress dialog: its bar */
#define TIMER_SCAN_WATCH 5          /* main window: the viewer's scan, its log's first record and its end */
#define TIMER_LOG_LOOK 6            /* main window: a look at the open log, which may grow */

/* Notification codes of the block map view (WM_NOTIFY) */
#define VIEWN_TOPROWCHANGED 666 /* the first block on screen: after a scroll and a new layout */
#define VIEWN_SELECTED 667
#define VIEWN_HOVER 668 /* also -1 when the pointer leaves the map */
/* ... and of the strip: a click or a drag picked the record in Index */
#define SCALEVIEWN_PICKED 669

#endif
