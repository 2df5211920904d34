// Identifiers shared by the resource script and the code. Plain #defines, so that the resource
// compiler's preprocessor reads them as well as the C++ compiler.
#ifndef TAVI_MARLO_RES_RESOURCE_H
#define TAVI_MARLO_RES_RESOURCE_H

#define IDD_TAVI_MARLO_DIALOG 102
#define IDR_MAINFRAME 128

#define IDC_PATH 1000
#define IDC_BROWSE 1001
#define IDC_PRODUCT_NAME 1002
#define IDC_VERSION_TEXT 1003
#define IDC_PATH_LABEL 1005

#endif
