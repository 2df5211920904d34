/* The Upgrade command's messages to the user, one per outcome: the program's texts, which the
   test scripts read through tools/facts.sh as they read facts.h. One plain #define of one string
   literal per line. */
#ifndef TAVI_FACTS_MESSAGES_H
#define TAVI_FACTS_MESSAGES_H

#define TAVI_MSG_NO_FILE "固件文件不存在，请重新打开"
#define TAVI_MSG_NO_DEVICE "设备未连接，或PID/VID不正确"
#define TAVI_MSG_DEVICE_NOT_OPENED "设备打开失败"
#define TAVI_MSG_FILE_NOT_OPENED "固件文件打开失败"
#define TAVI_MSG_NO_MEMORY "本地内存分配失败"
#define TAVI_MSG_SEND_FAILED "固件文件发送失败，请检查是否连接打印机"
#define TAVI_MSG_SENT "固件文件发送成功,设备正在升级，请耐心等待至自动关机"
/* Only a front end that can be asked to stop (the Linux terminal program) ever tells it. */
#define TAVI_MSG_STOPPED "已按要求停止发送，固件没有发完：请重新发送"

#endif
