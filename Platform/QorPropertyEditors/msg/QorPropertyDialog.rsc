# Resources of the property dialog.
Title = Properties
