/* The facts that the program, its resource script, the test harness and the shell scripts share.
   Read by the C++ compiler, the resource compiler and tools/facts.sh alike, so each fact is one
   plain #define of one string literal on one line, with C escapes. */
#ifndef TAVI_FACTS_FACTS_H
#define TAVI_FACTS_FACTS_H

/* GUID_DEVINTERFACE_USBPRINT as the registry spells it: the device-interface class of the USB
   printing-support driver, the one class this tool looks at. */
#define TAVI_USBPRINT_CLASS "{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}"

/* Below HKEY_LOCAL_MACHINE: one key per interface class, and below it one per interface. */
#define TAVI_DEVICE_CLASSES_KEY "SYSTEM\\CurrentControlSet\\Control\\DeviceClasses"

/* Below an interface's key (the interface class's key, then the device path with each \ as #):
   the key of the interface's parameters. */
#define TAVI_INTERFACE_KEY_TAIL "\\#\\Device Parameters"

/* The value below that key that holds the N of its port name USBnnn. */
#define TAVI_PORT_NUMBER_VALUE "Port Number"

/* The printer this tool upgrades: its USB vendor and product identifiers as Windows' instance
   identifiers spell them (sysfs and udev spell the product in lower case). */
#define TAVI_VENDOR_ID "0525"
#define TAVI_PRODUCT_ID "A4A8"

/* The main dialog's caption, by which people and the test driver find it. */
#define TAVI_DIALOG_CAPTION "欢迎使用"

/* The Windows console program's file, beside the dialog's tavi_marlo.exe. */
#define TAVI_CONSOLE_EXE "tavi_marlo-cli.exe"

#endif
