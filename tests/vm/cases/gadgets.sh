# Sourced by the payloads that add printer gadgets to the image's own (g1, ours, VM0001: lp0,
# g_printer0, which the VM's init brings up). A gadget is described once, by the identifiers it
# is made with; whatever registers it elsewhere reads them back from the gadget.
#   gadget_add N VENDOR PRODUCT SERIAL   makes gadget N (2 or 3) and plugs it in
#   gadgets_up          g1, g2 (ours, VM0002: lp1, g_printer1), g3 (another vendor's: lp2,
#                       g_printer2) on three controllers; false when one did not come up
#   gadget_plug N       binds gadget N (1-3) again and waits for its node
#   gadget_unplug N     unbinds gadget N
# shellcheck shell=bash

readonly gadget_root=/sys/kernel/config/usb_gadget

# The node of gadget N on the host side, once it is there.
gadget_wait_node() {
  local tries=0
  until [ -c "/dev/usb/lp$(($1 - 1))" ] && [ -c "/dev/g_printer$(($1 - 1))" ]; do
    ((tries++ < 150)) || return 1
    sleep 0.1
  done
}

gadget_plug() {
  echo "dummy_udc.$(($1 - 1))" >"$gadget_root/g$1/UDC" && gadget_wait_node "$1"
}

gadget_unplug() { echo "" >"$gadget_root/g$1/UDC"; }

gadget_make() {  # N VENDOR PRODUCT SERIAL
  local gadget=$gadget_root/g$1
  [ -d "$gadget" ] && return 0
  mkdir -p "$gadget/strings/0x409" "$gadget/functions/printer.usb0" "$gadget/configs/c.1" ||
    return 1
  echo "$2" >"$gadget/idVendor"
  echo "$3" >"$gadget/idProduct"
  echo "$4" >"$gadget/strings/0x409/serialnumber"
  echo "MFG:Generic;MDL:Mini Printer;CLS:PRINTER;" >"$gadget/functions/printer.usb0/pnp_string"
  ln -s "$gadget/functions/printer.usb0" "$gadget/configs/c.1/"
}

gadget_add() { gadget_make "$@" && gadget_plug "$1"; }

gadgets_up() {
  local vendor product
  vendor=0x$(fact VENDOR_ID)
  product=0x$(fact PRODUCT_ID)
  # The VM brings up two controllers; three printers want a third. The first gadget lets go of
  # its controller while the controllers are made anew.
  gadget_unplug 1
  modprobe -r dummy_hcd || return 1
  modprobe dummy_hcd num=3 || return 1
  gadget_plug 1 || return 1
  gadget_add 2 "$vendor" "$product" VM0002 || return 1
  gadget_add 3 0x1d6b 0x0104 VM0003
}
